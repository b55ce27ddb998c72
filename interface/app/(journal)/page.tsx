import { DashboardPage } from '@/views/dashboard/DashboardPage';

export default function DashboardRoute() {
  return <DashboardPage />;
}
