// The main window's root: the frame of the main window with its screens.
export { default } from "./MainApp";
// For the ready steps, which start before the root is drawn.
export { preloadModules } from "./screens";
