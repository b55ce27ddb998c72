import type { ImageFile } from './adapter';
import type { ScreenshotStage } from './backend';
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
  upload: (tradeId: string, file: ImageFile, stage: ScreenshotStage) => Promise<unknown>,
  tradeId: string,
  files: readonly ImageFile[],
  stage: ScreenshotStage,
): Promise<void> {
  for (let at = 0; at < files.length; at++) {
    try {
      await upload(tradeId, files[at], stage);
    } catch (failure) {
      throw new ScreenshotsNotSaved(files.slice(at), failure);
    }
  }
}
