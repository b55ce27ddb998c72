import { Spinner } from '../kit/Spinner';

/** The journal's loading line, also what every journal page's static shell shows before scripts run. */
export function LoadingJournal() {
  return (
    <div className="min-h-screen flex items-center justify-center gap-3 text-outline font-label-data text-label-data">
      <Spinner />
      <span>Loading journal...</span>
    </div>
  );
}
