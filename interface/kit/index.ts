// The UI kit: the components, the dialog box, the formatting functions and the small hooks that
// every screen is built from. It knows nothing of the journal store, the frame or the pages.
export { Icon, type IconProps } from './Icon';
export { ICON_NAMES, type IconName } from './iconNames';
export { Spinner } from './Spinner';
export {
  Chip,
  ResultBadge,
  DirectionBadge,
  chipToneClasses,
  type ChipProps,
  type ChipTone,
  type ResultBadgeProps,
  type DirectionBadgeProps,
  type TradeResult,
} from './Chip';
export { CardHeader, type CardHeaderProps } from './CardHeader';
export { EmptyState, type EmptyStateProps } from './EmptyState';
export { Segmented, type SegmentedProps, type SegmentOption } from './Segmented';
export { Metric, KeyValue, type MetricProps, type KeyValueProps } from './Metric';
export { ProgressBar, progressShare, type ProgressBarProps } from './ProgressBar';
export { YesNo, type YesNoProps } from './YesNo';
export { Switch, type SwitchProps } from './Switch';
export {
  TextInput,
  SelectInput,
  DecimalInput,
  unreadable,
  type TextInputProps,
  type SelectInputProps,
  type SelectOption,
  type TextKind,
} from './TextInput';
export {
  Field,
  TextField,
  SelectField,
  type FieldProps,
  type FieldControlProps,
  type TextFieldProps,
  type SelectFieldProps,
  type FieldFrameProps,
} from './TextField';
export { AddItemField, type AddItemFieldProps } from './AddItemField';
export { FileInput, type FileInputProps } from './FileInput';
export {
  EscapeCloseButton,
  Modal,
  ModalHeader,
  modalStack,
  isTopModal,
  useIsTopDialog,
  useDialogKeydown,
  useDialogPaste,
  type ModalProps,
  type ModalHeaderProps,
} from './Modal';
export { MarkdownContent, markdownUrl, type ImageResolver, type MarkdownContentProps } from './MarkdownContent';
export { ExternalLink, isWebAddress, openExternal, handleExternalClick, type ExternalLinkProps } from './externalLink';
export * from './format';
export * from './hooks';
