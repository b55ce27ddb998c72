import { PageLoading } from '../../frame/PageLoading';

export default function JournalRouteLoading() {
  return <PageLoading />;
}
