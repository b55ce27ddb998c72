// The frame's face for the pages: the UI state, the toasts and the journal's Markdown view.
// The components and helpers every screen is built from are the kit's (kit/).
export { siteBaseUrl } from './site';
export { MarkdownView } from './MarkdownView';
export {
  ToastProvider,
  useToast,
  useToastList,
  toastLifetime,
  type Toast,
  type ToastKind,
  type ShowToast,
} from './toast';
export { UiProvider, useUi, type UiContextValue, type OpenDialog, type DialogRules } from './UiProvider';
export { LoadingJournal } from './LoadingJournal';
