'use client';
import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { ToastProvider, useToast, type ShowToast } from './toast';

/** What the open-trade form starts from; every key optional. */
export interface OpenTradePrefill {
  account_id?: string;
  instrument_id?: string;
  direction?: 'long' | 'short';
  entry?: number;
  stop?: number;
  take_profit?: number | null;
  lots?: number;
}

/** What the lot calculator starts from; every key optional. */
export interface CalculatorPrefill {
  account_id?: string;
  instrument_id?: string;
  entry?: number;
  stop?: number;
}

export interface UiState {
  openTrade: OpenTradePrefill | null;
  closeTradeId: string | null;
  completeTradeId: string | null;
  logPast: boolean;
  deleteTradeId: string | null;
  editTradeId: string | null;
  addReasonTradeId: string | null;
  calculator: CalculatorPrefill | null;
  quickRef: boolean;
}

export interface UiActions {
  toast: ShowToast;
  setQuickRef: (next: boolean | ((previous: boolean) => boolean)) => void;
  showOpenTrade: (prefill?: OpenTradePrefill) => void;
  dismissOpen: () => void;
  showCloseTrade: (tradeId: string) => void;
  dismissClose: () => void;
  showCompleteLog: (tradeId: string) => void;
  dismissComplete: () => void;
  showLogPast: () => void;
  dismissLogPast: () => void;
  showDeleteTrade: (tradeId: string) => void;
  dismissDelete: () => void;
  showEditTrade: (tradeId: string) => void;
  dismissEdit: () => void;
  showAddReason: (tradeId: string) => void;
  dismissAddReason: () => void;
  showCalculator: (prefill?: CalculatorPrefill) => void;
  dismissCalculator: () => void;
}

export type UiContextValue = UiState & UiActions;

const UiContext = createContext<UiContextValue | null>(null);

export function useUi(): UiContextValue {
  const value = useContext(UiContext);
  if (!value) throw new Error('useUi outside UiProvider');
  return value;
}

type Dialogs = Omit<UiState, 'quickRef'>;

const NO_DIALOGS: Dialogs = {
  openTrade: null,
  closeTradeId: null,
  completeTradeId: null,
  logPast: false,
  deleteTradeId: null,
  editTradeId: null,
  addReasonTradeId: null,
  calculator: null,
};

/** The open dialogs and the quick reference, with the toasts in their own provider inside. */
export function UiProvider({ children }: { children?: ReactNode }) {
  return (
    <ToastProvider>
      <UiState>{children}</UiState>
    </ToastProvider>
  );
}

function UiState({ children }: { children?: ReactNode }) {
  const [dialogs, setDialogs] = useState<Dialogs>(NO_DIALOGS);
  const [quickRef, setQuickRef] = useState(false);
  const toast = useToast();

  // F1 toggles the quick reference from anywhere, also while typing in a field.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'F1') return;
      event.preventDefault();
      setQuickRef((open) => !open);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const actions = useMemo(() => {
    const set = (patch: Partial<Dialogs>) => setDialogs((current) => ({ ...current, ...patch }));
    return {
      toast,
      setQuickRef,
      showOpenTrade: (prefill?: OpenTradePrefill) => set({ calculator: null, openTrade: prefill ?? {} }),
      dismissOpen: () => set({ openTrade: null }),
      showCloseTrade: (tradeId: string) => set({ closeTradeId: tradeId }),
      dismissClose: () => set({ closeTradeId: null }),
      showCompleteLog: (tradeId: string) => set({ completeTradeId: tradeId }),
      dismissComplete: () => set({ completeTradeId: null }),
      showLogPast: () => set({ logPast: true }),
      dismissLogPast: () => set({ logPast: false }),
      showDeleteTrade: (tradeId: string) => set({ deleteTradeId: tradeId }),
      dismissDelete: () => set({ deleteTradeId: null }),
      showEditTrade: (tradeId: string) => set({ editTradeId: tradeId }),
      dismissEdit: () => set({ editTradeId: null }),
      showAddReason: (tradeId: string) => set({ addReasonTradeId: tradeId }),
      dismissAddReason: () => set({ addReasonTradeId: null }),
      showCalculator: (prefill?: CalculatorPrefill) => set({ calculator: prefill ?? {} }),
      dismissCalculator: () => set({ calculator: null }),
    } satisfies UiActions;
  }, [toast]);

  const value = useMemo<UiContextValue>(() => ({ ...dialogs, quickRef, ...actions }), [dialogs, quickRef, actions]);

  return <UiContext.Provider value={value}>{children}</UiContext.Provider>;
}
