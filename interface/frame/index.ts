// The UI kit and shared interface helpers, imported by the frame, dialogs and pages.
export * from './kit';
export * from './format';
export * from './hooks';
export { siteBaseUrl } from './site';
export {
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
export { MarkdownView } from './MarkdownView';
export { ExternalLink, isWebAddress, openExternal, handleExternalClick, type ExternalLinkProps } from './externalLink';
export {
  ToastProvider,
  useToast,
  useToastList,
  toastLifetime,
  type Toast,
  type ToastKind,
  type ShowToast,
} from './toast';
export {
  UiProvider,
  useUi,
  type UiContextValue,
  type OpenDialog,
  type DialogRules,
  type OpenTradePrefill,
  type CalculatorPrefill,
} from './UiProvider';
export { LoadingJournal } from './LoadingJournal';
