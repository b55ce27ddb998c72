'use client';
import { Icon } from '../../kit/Icon';
import { useSubmit } from '../../frame/useSubmit';
import { useData } from '../../storage/DataProvider';
import { SettingsSection } from './SettingsSection';
import { useConfirm } from '../../frame/confirm';
import { useJournalActions } from '../../frame/journalActions';

export function DemoDataSection() {
  const { data } = useData();
  const actions = useJournalActions();
  const { ask } = useConfirm();
  const { saving: busy, run } = useSubmit({ toastFailure: true });
  const demo = data.accounts.filter((a) => a.is_demo).length;

  return (
    <SettingsSection
      id="demo"
      icon="science"
      title="Demo data"
      sub="Fake accounts and trades so you can see the UI populated. They are flagged as demo and can be removed in one click. Your real accounts are never touched."
    >
      <div className="flex flex-wrap items-center gap-2">
        <button
          type="button"
          className="btn-primary"
          disabled={busy || demo > 0}
          onClick={() => void run(() => actions.loadDemo(), 'Demo data loaded')}
        >
          <Icon name="download" size={14} />
          Load demo data
        </button>
        <button
          type="button"
          className="btn-danger"
          disabled={busy || demo === 0}
          onClick={async () => {
            if (!(await ask(`Remove ${demo} demo account(s) and all their trades?`))) return;
            void run(() => actions.clearDemo(), 'Demo data cleared');
          }}
        >
          <Icon name="delete_sweep" size={14} />
          Clear demo data
        </button>
        <span className="font-label-data text-label-data text-outline">
          {demo > 0 ? `${demo} demo accounts loaded` : 'No demo data loaded'}
        </span>
      </div>
    </SettingsSection>
  );
}
