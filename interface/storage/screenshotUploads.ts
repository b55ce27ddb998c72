import type { ImageFile } from './adapter';
import type { JournalBackend, ScreenshotStage } from './backend';
import { errorMessage } from './errors';

/** A screenshot upload stopped at a failure: the files from the failing one on were not saved. */
export class ScreenshotsNotSaved extends Error {
  constructor(
    readonly notSaved: readonly ImageFile[],
    cause: unknown,
  ) {
    super(errorMessage(cause));
  }
}

/** One upload after another; the first failure stops the rest and names what was left. */
export async function uploadInTurn(
  to: Pick<JournalBackend, 'uploadScreenshot'>,
  tradeId: string,
  files: readonly ImageFile[],
  stage: ScreenshotStage,
): Promise<void> {
  for (let at = 0; at < files.length; at++) {
    try {
      await to.uploadScreenshot(tradeId, files[at], stage);
    } catch (failure) {
      throw new ScreenshotsNotSaved(files.slice(at), failure);
    }
  }
}
