export default function LibraryRoute() {
  return <h1>Library</h1>;
}
