// A repository for the data store's tests: the preview repository underneath,
// with a log of the writes that completed, writes that fail on demand and
// writes that wait until the test lets them finish.
import { FakeStorage } from "../i18n/testStorage";
import type { DataSet } from "../model/records";
import { createPreviewRepository } from "./previewRepository";
import type { RangeData, Repository } from "./repositoryTypes";

type Method = Exclude<keyof Repository, "load" | "loadRange" | "close">;

function describeArg(arg: unknown): string {
  if (typeof arg === "string") return arg;
  if (Array.isArray(arg)) return arg.map((r) => (typeof r === "string" ? r : (r as { id: string }).id)).join(",");
  return "";
}

export class TestRepository implements Repository {
  readonly inner = createPreviewRepository(new FakeStorage());
  /** Completed writes, e.g. "saveEvents e1,e2" or "deleteSchedule s1". */
  readonly log: string[] = [];
  readonly failures = new Map<Method, unknown>();
  private readonly holds = new Map<Method, Promise<void>>();
  loads = 0;
  rangeLoads = 0;

  /** The next call of the method waits until the returned function is called. */
  hold(method: Method): () => void {
    let release = () => undefined as void;
    this.holds.set(method, new Promise<void>((r) => (release = r)));
    return () => release();
  }

  private async write(method: Method, arg: unknown, run: () => Promise<void>): Promise<void> {
    const held = this.holds.get(method);
    if (held) {
      this.holds.delete(method);
      await held;
    }
    if (this.failures.has(method)) throw this.failures.get(method);
    await run();
    this.log.push(`${method} ${describeArg(arg)}`.trimEnd());
  }

  async load(): Promise<DataSet> {
    this.loads++;
    return this.inner.load();
  }
  async loadRange(from: Date, to: Date): Promise<RangeData> {
    this.rangeLoads++;
    return this.inner.loadRange(from, to);
  }
  saveSchedules: Repository["saveSchedules"] = (a) => this.write("saveSchedules", a, () => this.inner.saveSchedules(a));
  deleteSchedule: Repository["deleteSchedule"] = (a) =>
    this.write("deleteSchedule", a, () => this.inner.deleteSchedule(a));
  saveEvents: Repository["saveEvents"] = (a) => this.write("saveEvents", a, () => this.inner.saveEvents(a));
  deleteEvents: Repository["deleteEvents"] = (a) => this.write("deleteEvents", a, () => this.inner.deleteEvents(a));
  saveLinks: Repository["saveLinks"] = (a) => this.write("saveLinks", a, () => this.inner.saveLinks(a));
  deleteLink: Repository["deleteLink"] = (a) => this.write("deleteLink", a, () => this.inner.deleteLink(a));
  saveNotes: Repository["saveNotes"] = (a) => this.write("saveNotes", a, () => this.inner.saveNotes(a));
  deleteNote: Repository["deleteNote"] = (a) => this.write("deleteNote", a, () => this.inner.deleteNote(a));
  saveSettings: Repository["saveSettings"] = (a) => this.write("saveSettings", null, () => this.inner.saveSettings(a));
  replaceAll: Repository["replaceAll"] = (a) => this.write("replaceAll", null, () => this.inner.replaceAll(a));
  async close(): Promise<void> {}
}
