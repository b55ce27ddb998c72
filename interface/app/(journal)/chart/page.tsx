import { ChartPage } from '../../../views/chart/ChartPage';

export default function ChartRoute() {
  return <ChartPage />;
}
