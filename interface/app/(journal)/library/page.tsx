import { LibraryPage } from '../../../views/library/LibraryPage';

export default function LibraryRoute() {
  return <LibraryPage />;
}
