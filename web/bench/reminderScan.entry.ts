// The reminder scan as the main window runs it, bundled for the Chromium benchmark.
export { dueNow } from "../src/reminders/useReminders";
