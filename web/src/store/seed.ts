// The sample a first start writes, so that a new user sees a week with
// something in it: one schedule with thirteen events around the current
// week and three links.
import { dateTextOfDay, localDayNumber, wallClockOf, wallClockText, MINUTE_MS } from "../model/dates";
import { newId, nowIso } from "../model/ids";
import type { Event, Link, Recurrence, Schedule } from "../model/records";
import { mondayOffset } from "../model/recurrence";
import { uiLanguage } from "../i18n/language";

export const seedTexts = {
  ru: {
    schedule: "Обучение",
    standup: "Утренний стендап группы",
    callTag: "созвон",
    course: "Курс «Продукт изнутри»",
    courseLoc: "Переговорная «Байкал»",
    courseNote: "Модули 1–8. Взять ноутбук.",
    courseTag: "курс",
    mentor: "1:1 с наставником",
    mentorLoc: "Кабинет 412",
    mentorNote: "Подготовить вопросы по неделе",
    team: "Знакомство с командой",
    teamLoc: "Опенспейс, 4 этаж",
    crm: "Тренинг: CRM для новичков",
    cases: "Разбор кейсов клиентов",
    casesLoc: "Переговорная «Ладога»",
    webinar: "Вебинар: безопасность данных",
    webinarTag: "вебинар",
    practicum: "Практикум с наставником",
    classroom1: "Учебный класс 1",
    practicumNote: "Работа с реальными заявками",
    test: "Тест по регламентам",
    testLoc: "Онлайн, LMS",
    testTag: "тест",
    tour: "Экскурсия по офису",
    tourLoc: "Ресепшен",
    negotiation: "Тренинг: переговоры",
    classroom2: "Учебный класс 2",
    trainingTag: "тренинг",
    final: "Итоговая аттестация",
    finalLoc: "Кабинет 301",
    finalNote: "Тест + защита мини-проекта",
    importantTag: "важно",
    selfStudy: "День самоподготовки",
    lms: "Учебный портал (LMS)",
    wiki: "База знаний",
    chat: "Чат группы",
  },
  en: {
    schedule: "Onboarding",
    standup: "Morning team stand-up",
    callTag: "call",
    course: "Course “Product inside out”",
    courseLoc: "Meeting room “Baikal”",
    courseNote: "Modules 1–8. Bring a laptop.",
    courseTag: "course",
    mentor: "1:1 with mentor",
    mentorLoc: "Room 412",
    mentorNote: "Prepare questions for the week",
    team: "Meet the team",
    teamLoc: "Open space, 4th floor",
    crm: "Training: CRM for beginners",
    cases: "Customer case review",
    casesLoc: "Meeting room “Ladoga”",
    webinar: "Webinar: data security",
    webinarTag: "webinar",
    practicum: "Hands-on with mentor",
    classroom1: "Classroom 1",
    practicumNote: "Working with real requests",
    test: "Policy test",
    testLoc: "Online, LMS",
    testTag: "test",
    tour: "Office tour",
    tourLoc: "Reception",
    negotiation: "Training: negotiations",
    classroom2: "Classroom 2",
    trainingTag: "training",
    final: "Final assessment",
    finalLoc: "Room 301",
    finalNote: "Test + mini-project defense",
    importantTag: "important",
    selfStudy: "Self-study day",
    lms: "Learning portal (LMS)",
    wiki: "Knowledge base",
    chat: "Group chat",
  },
} as const;

export const SEED_VIDEO_SERVICE = { name: "Jitsi Meet", url: "https://meet.jit.si/" };
export const SEED_SITE = "https://example.com";
export const SEED_CHAT_URL = "https://t.me/";

export interface SeedData {
  readonly schedules: readonly Schedule[];
  readonly events: readonly Event[];
  readonly links: readonly Link[];
}

interface Row {
  readonly title: string;
  /** Date-time text of the start. */
  readonly start: string;
  readonly minutes: number;
  readonly recurrence?: Recurrence;
  readonly extra?: Partial<Pick<Event, "location" | "note" | "url" | "tags">>;
}

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n);
}

/** The first-run sample in the page's language, laid out around the week of now. */
export function buildSeedData(now: Date, language: string = uiLanguage): SeedData {
  const t = language === "en" ? seedTexts.en : seedTexts.ru;
  const stamp = nowIso();
  // Monday-first whatever the week-start setting says: the sample is a work week.
  const today = localDayNumber(now);
  const monday = today - mondayOffset(now.getDay());
  const at = (day: number, time: string) => `${dateTextOfDay(day)}T${time}`;
  const slot = `${pad2(now.getHours())}:${now.getMinutes() < 30 ? "00" : "30"}`;
  // Two hours after the slot, which late in the evening is tomorrow.
  const slot2 = wallClockText(wallClockOf(at(today, slot)) + 120 * MINUTE_MS);
  const scheduleId = newId();

  const schedule: Schedule = {
    id: scheduleId,
    name: t.schedule,
    color: "#8E4EC6",
    icon: "🎓",
    visible: true,
    position: 0,
    createdAt: stamp,
  };

  const weekly = (days: number[], until?: number): Recurrence =>
    until === undefined
      ? { kind: "weekly", days, interval: 1 }
      : { kind: "weekly", days, interval: 1, until: dateTextOfDay(until) };

  const rows: Row[] = [
    {
      title: t.standup,
      start: at(monday, "09:30"),
      minutes: 15,
      recurrence: weekly([1, 2, 3, 4, 5]),
      extra: { location: SEED_VIDEO_SERVICE.name, url: SEED_VIDEO_SERVICE.url, tags: [t.callTag] },
    },
    {
      title: t.course,
      start: at(monday, "11:00"),
      minutes: 90,
      recurrence: weekly([1, 3], monday + 27),
      extra: { location: t.courseLoc, note: t.courseNote, tags: [t.courseTag] },
    },
    {
      title: t.mentor,
      start: at(monday, "16:00"),
      minutes: 45,
      recurrence: weekly([5]),
      extra: { location: t.mentorLoc, note: t.mentorNote },
    },
    { title: t.team, start: at(monday, "14:00"), minutes: 60, extra: { location: t.teamLoc } },
    {
      title: t.crm,
      start: at(monday + 1, "13:00"),
      minutes: 120,
      extra: { location: t.classroom2, tags: [t.trainingTag] },
    },
    { title: t.cases, start: at(monday + 3, "15:00"), minutes: 90, extra: { location: t.casesLoc } },
    {
      title: t.webinar,
      start: at(monday + 4, "12:00"),
      minutes: 60,
      extra: { url: `${SEED_SITE}/webinar`, tags: [t.webinarTag] },
    },
    {
      title: t.practicum,
      start: at(today, slot),
      minutes: 90,
      extra: { location: t.classroom1, note: t.practicumNote },
    },
    { title: t.test, start: slot2, minutes: 40, extra: { location: t.testLoc, tags: [t.testTag] } },
    { title: t.tour, start: at(monday + 7, "10:00"), minutes: 60, extra: { location: t.tourLoc } },
    {
      title: t.negotiation,
      start: at(monday + 8, "14:00"),
      minutes: 180,
      extra: { location: t.classroom2, tags: [t.trainingTag] },
    },
    {
      title: t.final,
      start: at(monday + 11, "11:00"),
      minutes: 120,
      extra: { location: t.finalLoc, note: t.finalNote, tags: [t.importantTag] },
    },
  ];

  const event = (
    title: string,
    start: string,
    end: string,
    allDay: boolean,
    recurrence: Recurrence,
    extra: Row["extra"] = {},
  ): Event => ({
    id: newId(),
    scheduleId,
    title,
    start,
    end,
    allDay,
    recurrence,
    location: extra.location ?? "",
    note: extra.note ?? "",
    url: extra.url ?? "",
    tags: extra.tags ?? [],
    exceptions: [],
    done: [],
    summaries: {},
    remindMin: null,
    sourceKey: null,
    createdAt: stamp,
    updatedAt: stamp,
  });

  const events = rows.map((r) => {
    const end = wallClockText(wallClockOf(r.start) + r.minutes * MINUTE_MS);
    return event(r.title, r.start, end, false, r.recurrence ?? { kind: "none" }, r.extra);
  });
  events.push(event(t.selfStudy, at(monday + 9, "00:00"), at(monday + 9, "23:59"), true, { kind: "none" }));

  const link = (title: string, url: string, position: number): Link => ({
    id: newId(),
    title,
    url,
    scheduleId,
    position,
    createdAt: stamp,
  });
  const links = [
    link(t.lms, `${SEED_SITE}/lms`, 0),
    link(t.wiki, `${SEED_SITE}/wiki`, 1),
    link(t.chat, SEED_CHAT_URL, 2),
  ];

  return { schedules: [schedule], events, links };
}
