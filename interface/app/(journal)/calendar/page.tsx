import { CalendarPage } from '../../../views/calendar/CalendarPage';

export default function CalendarRoute() {
  return <CalendarPage />;
}
