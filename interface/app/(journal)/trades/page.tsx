export default function TradesRoute() {
  return <h1>Trades</h1>;
}
