// The main window's root: the frame of the main window with its screens.
export { default } from "./MainApp";
