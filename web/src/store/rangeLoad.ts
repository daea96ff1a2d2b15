// A window that shows only a few days (the widget) loads only those: the
// schedules, the settings and the events with an occurrence there, into the
// data store, which then serves them as it serves the main window's. Such a
// window never writes records, so the store's other lists stay empty.
import { expandEvent } from "../model/expansion";
import { dataStore } from "./dataStore";
import { errorMessage, getRepository } from "./repository";

let started = 0;

/**
 * Puts the days [from, to) into the data store. A load overtaken by a later
 * one leaves the store alone; a failed one keeps what is shown, and only the
 * first one ends the store's waiting (with the error).
 */
export async function loadRangeIntoStore(from: Date, to: Date): Promise<void> {
  const mine = ++started;
  try {
    const data = await (await getRepository()).loadRange(from, to);
    // The repository's answer may hold a few more; the window keeps exactly these.
    const events = data.events.filter((e) => expandEvent(e, from, to).length > 0);
    if (mine !== started) return;
    dataStore.setState({ schedules: data.schedules, events, settings: data.settings, ready: true, error: null });
  } catch (error) {
    console.error(error);
    if (mine === started && !dataStore.getState().ready)
      dataStore.setState({ ready: true, error: errorMessage(error) });
  }
}
