// The emoji offered as schedule icons. Three carry the emoji presentation
// selector; an icon is stored as the exact text chosen.
export const scheduleIcons: readonly string[] = Object.freeze([
  "📅", "🎓", "📚", "💼", "🏋️", "🧘", "🏃", "⚽",
  "🎸", "🎨", "💻", "📞", "🎧", "🧪", "🩺", "🍳",
  "✈️", "🚗", "🏠", "🛒", "💊", "🐶", "🌱", "⭐",
  "🔥", "🎯", "📝", "🧠", "☕", "🌙", "🛠️", "📈",
]);

export const DEFAULT_SCHEDULE_ICON = "📅";
