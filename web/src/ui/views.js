// The main window's screens, in the order of the sidebar and the digit keys.
// Plain JavaScript, so the host's end-to-end tests and the benches (Node
// without a TypeScript step) import the same list as the page.
export const viewOrder = /** @type {const} */ ([
  "home",
  "today",
  "week",
  "month",
  "agenda",
  "links",
  "stats",
  "notes",
  "schedules",
  "import",
  "settings",
]);
