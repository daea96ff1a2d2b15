// Form controls beyond the basic kit, shared by the editor and the settings screens.
export { SegmentedControl, TabsList } from "./SegmentedControl";
export { Select } from "./Select";
