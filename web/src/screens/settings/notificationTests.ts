// The two test notices of the notification tab. Both go through the page's
// notification block, which reads the style set now, so the person sees the
// style they picked.
import { uiText } from "../../i18n/language";
import { notify, notifyEvent } from "../../platform/notifications";

/** A plain notice, as every reminder-less notice looks. */
export function sendReminderTest(): Promise<void> {
  return notify(uiText.app.name, uiText.settings.notifyTestText);
}

/** A sample reminder in the form the reminder loop sends. */
export function sendStyleTest(): Promise<void> {
  const t = uiText;
  return notifyEvent(
    t.settings.notifyDemoTitle,
    t.notify.body(10, "10:00", t.settings.notifyDemoPlace),
    "demo",
    "",
    { done: t.notify.actionDone, snooze: t.notify.actionSnooze, undo: t.notify.undoDone, marked: t.notify.markedDone },
    {
      color: "#8b5cf6",
      icon: "🎓",
      details: [`${t.settings.notifyDemoSchedule} · 10:00–11:30`, t.settings.notifyDemoPlace],
      toastBody: t.notify.body(10, "10:00", ""),
      toastLabels: { done: t.notify.toastDone, snooze: t.notify.toastSnooze },
    },
  );
}
