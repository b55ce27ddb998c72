'use client';
import { useJournalActions } from './journalActions';
import { Icon } from '../kit/Icon';
import { FirstRunWizard } from './onboarding/FirstRunWizard';
import { useSubmit } from './useSubmit';

/** What a page shows while there is no account: the first-run wizard, or the demo journal. */
export function NoAccountOnboarding() {
  const actions = useJournalActions();
  const { saving: busy, run } = useSubmit({ toastFailure: true });
  const loadDemo = () => run(() => actions.loadDemo(), 'Demo data loaded. Clear it any time in Settings → Demo data.');
  return (
    <div className="py-space-lg flex flex-col gap-space-lg">
      <FirstRunWizard />
      <div className="flex flex-col items-center gap-2">
        <span className="font-label-micro text-label-micro text-outline">Just looking around?</span>
        <button type="button" className="btn-ghost h-7" disabled={busy} onClick={() => void loadDemo()}>
          <Icon name="science" /> Load demo data
        </button>
      </div>
    </div>
  );
}
