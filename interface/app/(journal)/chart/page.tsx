export default function ChartRoute() {
  return <h1>Chart</h1>;
}
