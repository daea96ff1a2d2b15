// Shows the widget window beside the main one, as the tray's menu does, and
// waits until its card is drawn; the session is left on the main window.
export async function showWidget(s) {
  const main = await s.cmd("GET", "/window");
  const shown = await s.invoke("toggle_widget");
  if (shown.err) throw new Error(shown.err);
  // Found by its page: the morning digest may have opened the toast window already.
  await s.handleOfPage("#widget", { timeout: 30000 });
  await s.waitFor(() => s.execute("return document.querySelector('[data-widget-card]') !== null"), { timeout: 30000 });
  await s.switchTo(main);
  return main;
}
