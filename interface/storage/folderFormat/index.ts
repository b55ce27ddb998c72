// The journal folder's format, one module: the columns of the ten tables as made
// from their declarations (columns.ts), which files there are and in what order
// (tables.ts), the strict reader (tableRead.ts, with the quick read of the
// writer's own text in writtenTable.ts), the writer (tableRender.ts), and the
// whole journal as the folder's texts and back, settings.json and journal.json
// included (journalFiles.ts). It knows nothing of where the files live or when
// they are written.
export * from './columns';
export * from './tables';
export { parseTableText, readAnyTableText, readTableText, type TableRead } from './tableRead';
export { TableWriteError, renderTable, renderTableFrom, type RenderChange, type RenderedTable } from './tableRender';
export { renderPatch } from './renderPatch';
export {
  parseJournalTexts,
  parseSettingsText,
  readJournalTexts,
  renderJournal,
  renderMarker,
  renderSettings,
  serializeJournal,
  unreadable,
  type TableRender,
} from './journalFiles';
