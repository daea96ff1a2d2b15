// Events as the page's store keeps them, for the tests and benches that
// write their own data: every field the store reads, each with the value of
// an event made in the editor unless `fields` says otherwise. A new field of
// the records then has one place to be added.

/**
 * A draft as the store's saveEvent and importEvents take it (no id, no
 * stamps). Names nothing outside itself, so a script run in the page can
 * carry it as source: `(${eventDraft})({ ... })`.
 */
export function eventDraft(fields) {
  return {
    scheduleId: "",
    title: "",
    start: "",
    end: "",
    allDay: false,
    recurrence: { kind: "none" },
    location: "",
    note: "",
    url: "",
    tags: [],
    exceptions: [],
    done: [],
    summaries: {},
    remindMin: null,
    sourceKey: null,
    ...fields,
  };
}

const STAMP = "2026-01-01T00:00:00.000Z";

/** A stored event, as a restore or the store's state holds it: a draft with its id and stamps. */
export function eventRecord(fields) {
  return eventDraft({ id: crypto.randomUUID(), createdAt: STAMP, updatedAt: STAMP, ...fields });
}
