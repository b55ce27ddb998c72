import { Spinner } from '../kit/Spinner';

/** The page area while a route's code is still arriving: the frame stays, the page shows a spinner. */
export function PageLoading() {
  return (
    <div className="min-h-[50vh] flex items-center justify-center" role="status" aria-label="Loading page">
      <Spinner />
    </div>
  );
}
