import { SettingsPage } from '../../../views/settings/SettingsPage';

export default function SettingsRoute() {
  return <SettingsPage />;
}
