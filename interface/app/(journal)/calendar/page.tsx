export default function CalendarRoute() {
  return <h1>Calendar</h1>;
}
