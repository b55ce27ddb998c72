'use client';
import { Icon } from '../../kit/Icon';
import { useTourAutoStart } from '../../frame/tours/TourProvider';
import { AccountsSection } from './AccountsSection';
import { BrokerConnectionsSection } from './BrokerConnectionsSection';
import { CategoriesSection } from './CategoriesSection';
import { DataSection } from './DataSection';
import { DemoDataSection } from './DemoDataSection';
import { InstrumentsSection } from './InstrumentsSection';
import { PersonalSettingsSection } from './PersonalSettingsSection';
import { SessionWindowsSection } from './SessionWindowsSection';
import { SETTINGS_NAV } from './settingsLogic';
import { StorageOrAuthSection } from './StorageOrAuthSection';
import { TutorialsSection } from './TutorialsSection';

export function SettingsPage() {
  useTourAutoStart('settings');
  return (
    <div className="grid grid-cols-1 lg:grid-cols-[200px_1fr] gap-space-md items-start">
      <nav className="panel flex flex-col gap-1 lg:sticky lg:top-14" aria-label="Settings sections">
        <span className="eyebrow px-space-sm py-1">Settings</span>
        {SETTINGS_NAV.map((entry) => (
          <a
            key={entry.id}
            href={`#${entry.id}`}
            className="flex items-center gap-2 px-space-sm py-1.5 rounded font-body-dense text-body-dense text-on-surface-variant hover:bg-surface-container-high hover:text-on-surface"
          >
            <Icon name={entry.icon} size={16} />
            {entry.label}
          </a>
        ))}
        <p className="font-label-micro text-label-micro text-outline px-space-sm pt-space-sm">
          Times are stored in UTC and shown in your timezone (Personal settings).
        </p>
      </nav>
      <div className="flex flex-col gap-space-md min-w-0">
        <PersonalSettingsSection />
        <AccountsSection />
        <InstrumentsSection />
        <BrokerConnectionsSection />
        <SessionWindowsSection />
        <CategoriesSection />
        <DataSection />
        <DemoDataSection />
        <TutorialsSection />
        <StorageOrAuthSection />
      </div>
    </div>
  );
}

export default SettingsPage;
