// The program's own question dialog, answered as a user answers it, and a watch on the web
// view's own confirm, prompt and alert boxes, which the program must never show.

/** Notes the message of every box of the web view's own that opens on the page, and dismisses it. */
export function watchEngineDialogs(page) {
  const shown = [];
  page.on('dialog', (dialog) => {
    shown.push(dialog.message());
    void dialog.dismiss();
  });
  return shown;
}

/**
 * Waits for the question dialog and answers it: true presses OK, false Cancel, a text is
 * typed into the answer box before OK. Returns the question as shown, line breaks included.
 */
export async function answerQuestion(page, answer) {
  const dialog = page.getByRole('dialog').filter({ has: page.getByTestId('question') });
  await dialog.waitFor();
  const question = await dialog.getByTestId('question').innerText();
  if (typeof answer === 'string') await dialog.getByRole('textbox').fill(answer);
  await dialog.getByRole('button', { name: answer === false ? 'Cancel' : 'OK', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
  return question;
}
