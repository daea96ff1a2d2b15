// The visual kit and the UI store, as the screens import them.
export { joinClassNames } from "./classNames";
export { themeColors, type ThemeColors, type ThemeName } from "./themeColors";
export {
  accents,
  contrastRatio,
  firstTagColor,
  mutedTextOnColor,
  paletteColor,
  relativeLuminance,
  ringOnColor,
  scheduleColors,
  textOnColor,
  type ScheduleColor,
  type ScheduleColorId,
} from "./colors";
export { Button, IconButton, type ButtonProps, type ButtonSize, type ButtonVariant, type IconButtonProps } from "./kit/Button";
export { Field, Input, Textarea, type FieldProps } from "./kit/Input";
export { ColorDot, Kbd, SparkleMark, type ColorDotProps } from "./kit/marks";
export { menuContentClass, menuItemClass, menuSeparatorClass } from "./kit/menu";
export { Modal, type ModalProps } from "./kit/Modal";
export { Switch, type SwitchProps } from "./kit/Switch";
export { Tooltip, TooltipProvider, type TooltipProps, type TooltipSide } from "./kit/Tooltip";
export { ConfirmDialog } from "./ConfirmDialog";
export { SeriesDialog } from "./SeriesDialog";
export { SnackbarStack } from "./SnackbarStack";
export { useLatch, useNow } from "./hooks";
export { askConfirm, askSeriesScope, type ConfirmOptions } from "./questions";
export { dismissSnackbar, showSnackbar, SNACKBAR_ACTION_MS, SNACKBAR_MS } from "./snackbars";
export {
  TAG_FILTER_STORAGE_KEY,
  createUiStore,
  initialView,
  isViewId,
  loadTagFilter,
  saveTagFilter,
  uiStore,
  viewOrder,
  type ConfirmRequest,
  type EditorTarget,
  type SeriesRequest,
  type SeriesScope,
  type Snackbar,
  type SnackbarAction,
  type UiActions,
  type UiEnvironment,
  type UiState,
  type UiStore,
  type ViewId,
} from "./uiStore";
