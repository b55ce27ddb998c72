// What the browser tests need from the journal's own code, bundled once per run by journal.mjs:
// they seed and read journals in exactly the stored format the program writes.
export {
  serializeJournal,
  parseJournalTexts,
  parseTableText,
  LOCAL_TABLES,
  renderTable,
} from '../../storage/folderFormat';
export { starterJournal } from '../../storage/starter';
export { makeDemoData } from '../../storage/demo';
export { testAccount, testInstrument, testTrade, T0 } from '../../storage/testing/journalFixture';
export { accountDefaults, defaultSettings, defaultSessionWindows, instrumentPresets } from '../../domain';
