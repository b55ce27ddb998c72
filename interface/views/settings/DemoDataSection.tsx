'use client';
import { useState } from 'react';
import { Icon } from '../../kit/Icon';
import { useToast } from '../../frame/toast';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { SettingsSection } from './SettingsSection';
import { useConfirm } from '../../frame/confirm';
import { useJournalActions } from '../../frame/journalActions';

export function DemoDataSection() {
  const { data } = useData();
  const actions = useJournalActions();
  const toast = useToast();
  const { ask } = useConfirm();
  const [busy, setBusy] = useState(false);
  const demo = data.accounts.filter((a) => a.is_demo).length;

  const run = async (change: () => Promise<unknown>, done: string) => {
    setBusy(true);
    try {
      await change();
      toast(done);
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    } finally {
      setBusy(false);
    }
  };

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
