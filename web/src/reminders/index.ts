export { useReminders, startReminders } from "./useReminders";
export { useDailyDigest, startDailyDigest } from "./useDailyDigest";
export { notificationPrefsFrom } from "./notificationPrefs";
export { reminderLead, maxReminderLead, dueReminders } from "./reminderRules";
