import TradesPage from '@/views/trades/TradesView';

export default TradesPage;
