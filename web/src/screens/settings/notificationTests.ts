// The two test notices of the notification tab, sent in the style set now.
// The page's notification block is not part of this build yet; until it is,
// the buttons send nothing.

export async function sendReminderTest(): Promise<void> {}

export async function sendStyleTest(): Promise<void> {}
