import { AnalyticsPage } from '../../../views/analytics/AnalyticsPage';

export default function AnalyticsRoute() {
  return <AnalyticsPage />;
}
