export { useReminders } from "./useReminders";
export { useDailyDigest } from "./useDailyDigest";
export { notificationPrefsFrom } from "./notificationPrefs";
