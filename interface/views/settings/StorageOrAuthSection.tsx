'use client';
import { useRouter } from 'next/navigation';
import { useEffect, useState } from 'react';
import { Icon } from '../../kit/Icon';
import { TextInput } from '../../kit/TextInput';
import { useToast } from '../../frame/toast';
import { cloudAuth } from '../../storage/cloud/auth';
import { useData } from '../../storage/DataProvider';
import { errorMessage } from '../../storage/errors';
import { getFiles, isDesktop } from '../../storage/files';
import { useJournalActions } from '../../frame/journalActions';
import { SettingsSection } from './SettingsSection';

export function LocalStorageSection() {
  const { signOut } = useJournalActions();
  const toast = useToast();
  const router = useRouter();
  const [where, setWhere] = useState('');
  const desktop = isDesktop();

  useEffect(() => {
    let alive = true;
    getFiles()
      .where()
      .then(
        (w) => alive && setWhere(w),
        () => alive && setWhere('~/Documents/Quillary'),
      );
    return () => {
      alive = false;
    };
  }, []);

  const openFolder = async () => {
    try {
      await getFiles().openFolder();
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    }
  };

  const switchStorage = async () => {
    try {
      await signOut();
      router.replace('/login/');
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    }
  };

  return (
    <SettingsSection
      id="auth"
      icon="save"
      title="Storage: this computer"
      sub="No account. Every change is saved straight away as CSV files you can open in Excel. A copy of the journal is kept in the backups folder once a day (last 14 days)."
    >
      <div className="flex flex-wrap items-center gap-2 font-body-dense text-body-dense">
        <span className="break-all">
          Folder:{' '}
          <b className="text-primary" data-testid="data-folder">
            {where}
          </b>
        </span>
        {desktop && (
          <button type="button" className="btn-primary h-8" onClick={() => void openFolder()}>
            <Icon name="folder_open" size={14} />
            Open folder
          </button>
        )}
      </div>
      <p className="font-body-dense text-body-dense text-outline">
        Back up this folder (or copy it to a new computer) to keep your journal. Close the CSVs in Excel while the app
        is saving, and don&apos;t edit them by hand while it is open. To move to an account (or back), use Export /
        Restore below.
      </p>
      <div className="flex flex-wrap items-center gap-2">
        <button type="button" className="btn-ghost h-8" onClick={() => void switchStorage()}>
          <Icon name="swap_horiz" size={14} />
          Switch to an account / other storage
        </button>
        <span className="font-label-micro text-label-micro text-outline">
          Your files stay in the folder; choosing &quot;Save on this computer&quot; again opens them.
        </span>
      </div>
    </SettingsSection>
  );
}

function CloudAuthSection() {
  const { storageKind, email } = useData();
  const { signOut: leave } = useJournalActions();
  const toast = useToast();
  const router = useRouter();
  const [password, setPassword] = useState('');

  const signOut = async () => {
    try {
      await leave();
      router.replace('/login/');
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    }
  };

  const changePassword = async () => {
    try {
      const { error } = await cloudAuth().updateUser({ password });
      if (error) {
        toast(error.message, 'err');
        return;
      }
      toast('Password updated');
      setPassword('');
    } catch (failure) {
      toast(errorMessage(failure), 'err');
    }
  };

  return (
    <SettingsSection id="auth" icon="lock" title="Sign in / out">
      <div className="flex flex-wrap items-center gap-2 font-body-dense text-body-dense">
        <span>
          Signed in as <b>{email}</b>
        </span>
        <button type="button" className="btn-ghost" onClick={() => void signOut()}>
          <Icon name="logout" size={14} />
          Sign out
        </button>
      </div>
      {storageKind === 'supabase' && (
        <div className="flex flex-wrap items-center gap-2">
          <TextInput
            type="password"
            className="max-w-xs"
            placeholder="New password (min 8 chars)"
            label="New password"
            autoComplete="new-password"
            value={password}
            onChange={setPassword}
          />
          <button
            type="button"
            className="btn-ghost h-8"
            disabled={password.length < 8}
            onClick={() => void changePassword()}
          >
            Change password
          </button>
        </div>
      )}
      <p className="font-body-dense text-body-dense text-outline">
        Single-user app: disable new sign-ups in Supabase (Authentication → Providers → Email → “Allow new users to sign
        up” off). RLS already limits every row to your user.
      </p>
    </SettingsSection>
  );
}

export function StorageOrAuthSection() {
  const { storageKind } = useData();
  return storageKind === 'local' ? <LocalStorageSection /> : <CloudAuthSection />;
}
