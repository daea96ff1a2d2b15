// The settings screen: six tabs of rows; almost every control writes its
// setting at once.
import * as Tabs from "@radix-ui/react-tabs";
import { useEffect, useState } from "react";
import { uiText } from "../../i18n/language";
import { invoke, listenEvent, revealDataFolder, TRAY_SHOWN } from "../../platform/bridge";
import type { Settings } from "../../model/records";
import { dataStore, useDataStore } from "../../store/dataStore";
import { SegmentedControl, Select, TabsList } from "../../ui/controls";
import { Button } from "../../ui/kit/Button";
import { Kbd } from "../../ui/kit/marks";
import { Switch } from "../../ui/kit/Switch";
import { PageHeader } from "../../ui/PageHeader";
import { sendReminderTest, sendStyleTest } from "./notificationTests";
import { changeAutostart, changeLanguage, changeShortcut, reconcileAutostart } from "./settingsFlows";
import { SettingsRow, SettingsSection } from "./SettingsSection";
import { ShortcutRecorder } from "./ShortcutRecorder";
import { TemplatesPanel } from "./TemplatesPanel";
import { UpdateRow } from "./UpdateRow";
import { fromHourOptions, toHourOptions } from "./weekHours";

const TABS = ["general", "notify", "system", "templates", "data", "keys"] as const;
type Tab = (typeof TABS)[number];

const set = <K extends keyof Settings>(key: K, value: Settings[K]) =>
  void dataStore.getState().updateSettings({ [key]: value });

function GeneralTab({ s }: { s: Settings }) {
  const t = uiText.settings;
  return (
    <>
      <SettingsSection title={t.look}>
        <SettingsRow label={t.language} text={t.languageText}>
          <SegmentedControl
            label={t.language}
            value={s.language}
            options={[
              { value: "ru", label: "Русский" },
              { value: "en", label: "English" },
              { value: "system", label: t.langSystem },
            ]}
            onChange={(v) => v !== s.language && void changeLanguage(v)}
          />
        </SettingsRow>
        <SettingsRow label={t.theme}>
          <SegmentedControl
            label={t.theme}
            value={s.theme}
            options={[
              { value: "system", label: t.themeSystem },
              { value: "light", label: t.themeLight },
              { value: "dark", label: t.themeDark },
            ]}
            onChange={(v) => set("theme", v)}
          />
        </SettingsRow>
      </SettingsSection>
      <SettingsSection title={t.calendar}>
        <SettingsRow label={t.weekStart}>
          <SegmentedControl
            label={t.weekStart}
            value={s.weekStart}
            options={[
              { value: 1, label: t.monday },
              { value: 0, label: t.sunday },
            ]}
            onChange={(v) => set("weekStart", v)}
          />
        </SettingsRow>
        <SettingsRow label={t.timeFormat}>
          <SegmentedControl
            label={t.timeFormat}
            value={s.timeFormat}
            options={[
              { value: "24", label: "14:30" },
              { value: "12", label: "2:30 PM" },
            ]}
            onChange={(v) => set("timeFormat", v)}
          />
        </SettingsRow>
        <SettingsRow label={t.hours} text={t.hoursText}>
          <Select
            label={t.hoursFrom}
            value={s.dayStartHour}
            options={fromHourOptions(s.dayEndHour)}
            onChange={(v) => set("dayStartHour", v)}
          />
          <span className="text-muted">–</span>
          <Select
            label={t.hoursTo}
            value={s.dayEndHour}
            options={toHourOptions(s.dayStartHour)}
            onChange={(v) => set("dayEndHour", v)}
          />
        </SettingsRow>
        <SettingsRow label={t.hideWeekends}>
          <Switch label={t.hideWeekends} checked={s.hideWeekends} onChange={(v) => set("hideWeekends", v)} />
        </SettingsRow>
      </SettingsSection>
    </>
  );
}

function NotifyTab({ s }: { s: Settings }) {
  const t = uiText.settings;
  return (
    <SettingsSection>
      <SettingsRow label={t.notifyBefore}>
        <Select
          label={t.notifyBefore}
          value={s.notifyBeforeMin}
          options={[
            { value: 0, label: t.notifyOff },
            ...[5, 10, 15, 30, 60].map((m) => ({ value: m, label: t.notifyMin(m) })),
          ]}
          onChange={(v) => set("notifyBeforeMin", v)}
        />
        <Button size="sm" onClick={() => void sendReminderTest()}>
          {t.notifyTest}
        </Button>
      </SettingsRow>
      <SettingsRow label={t.notifyStyle} text={s.notifyStyle === "system" ? t.notifyStyleSystem : t.notifyStyleOwn}>
        <SegmentedControl
          label={t.notifyStyle}
          value={s.notifyStyle}
          options={[
            { value: "trelvik", label: uiText.app.name },
            { value: "system", label: t.styleSystem },
          ]}
          onChange={(v) => set("notifyStyle", v)}
        />
        <Button size="sm" onClick={() => void sendStyleTest()}>
          {t.notifyTest}
        </Button>
      </SettingsRow>
      {s.notifyStyle === "trelvik" && (
        <SettingsRow label={t.toastSeconds} text={t.toastSecondsText}>
          <Select
            label={t.toastSeconds}
            value={s.toastSeconds}
            options={[
              ...[5, 10, 15, 20, 30].map((n) => ({ value: n, label: t.toastSec(n) })),
              { value: 0, label: t.toastManual },
            ]}
            onChange={(v) => set("toastSeconds", v)}
          />
        </SettingsRow>
      )}
      <SettingsRow label={t.focusTimer} text={t.focusTimerText}>
        <Select
          label={t.focusWork}
          value={s.focusWork}
          options={[15, 20, 25, 30, 45, 50, 60].map((m) => ({ value: m, label: uiText.duration(m) }))}
          onChange={(v) => set("focusWork", v)}
        />
        <Select
          label={t.focusBreak}
          value={s.focusBreak}
          options={[3, 5, 10, 15].map((m) => ({ value: m, label: uiText.duration(m) }))}
          onChange={(v) => set("focusBreak", v)}
        />
      </SettingsRow>
      <SettingsRow label={t.digest} text={t.digestText}>
        <Switch label={t.digest} checked={s.dailyDigest} onChange={(v) => set("dailyDigest", v)} />
      </SettingsRow>
    </SettingsSection>
  );
}

/** True only while the host says no tray host shows the icon: the close button then quits. */
function useTrayMissing(): boolean {
  const [missing, setMissing] = useState(false);
  useEffect(() => {
    let live = true;
    const take = (shown: unknown) => live && setMissing(shown === false);
    const off = listenEvent<boolean>(TRAY_SHOWN, take).catch(() => undefined);
    invoke("tray_shown").then(take, () => undefined);
    return () => {
      live = false;
      void off.then((stop) => stop?.());
    };
  }, []);
  return missing;
}

function SystemTab({ s }: { s: Settings }) {
  const t = uiText.settings;
  const trayMissing = useTrayMissing();
  return (
    <SettingsSection>
      <UpdateRow />
      <SettingsRow label={t.autostart} text={trayMissing ? t.autostartTrayMissing : t.autostartText}>
        <Switch label={t.autostart} checked={s.autostart} onChange={(v) => void changeAutostart(v)} />
      </SettingsRow>
      <SettingsRow label={t.tray} text={trayMissing ? t.trayMissing : t.trayText}>
        <Switch label={t.tray} checked={s.trayMode} onChange={(v) => set("trayMode", v)} />
      </SettingsRow>
      <SettingsRow label={t.shortcut} text={t.shortcutText}>
        <ShortcutRecorder value={s.globalShortcut} onChange={(v) => void changeShortcut(v)} />
      </SettingsRow>
      <SettingsRow label={t.widget} text={t.widgetText}>
        <Button size="sm" onClick={() => void invoke("toggle_widget").catch(() => undefined)}>
          {t.widgetToggle}
        </Button>
      </SettingsRow>
      <SettingsRow label={t.widgetSize}>
        <SegmentedControl
          label={t.widgetSize}
          value={s.widgetSize}
          options={[
            { value: "s", label: t.sizeS },
            { value: "m", label: t.sizeM },
            { value: "l", label: t.sizeL },
          ]}
          onChange={(v) => set("widgetSize", v)}
        />
      </SettingsRow>
      <SettingsRow label={t.widgetOpacity}>
        <Select
          label={t.widgetOpacity}
          value={s.widgetOpacity}
          options={[100, 90, 80, 70, 60, 50].map((n) => ({ value: n, label: `${n}%` }))}
          onChange={(v) => set("widgetOpacity", v)}
        />
      </SettingsRow>
      <SettingsRow label={t.widgetFade} text={t.widgetFadeText}>
        <Switch label={t.widgetFade} checked={s.widgetFade} onChange={(v) => set("widgetFade", v)} />
      </SettingsRow>
      <SettingsRow label={t.clickThrough} text={t.clickThroughText}>
        <Switch label={t.clickThrough} checked={s.widgetClickThrough} onChange={(v) => set("widgetClickThrough", v)} />
      </SettingsRow>
    </SettingsSection>
  );
}

function DataTab() {
  return (
    <SettingsSection>
      <SettingsRow label={uiText.io.folder} text={uiText.io.folderText}>
        <Button size="sm" onClick={() => void revealDataFolder().catch(() => undefined)}>
          {uiText.io.folder}
        </Button>
      </SettingsRow>
    </SettingsSection>
  );
}

const KEY_ROWS: readonly [string, readonly string[]][] = [
  [uiText.keys.palette, ["Ctrl", "K"]],
  [uiText.keys.newEvent, ["Ctrl", "N"]],
  [uiText.keys.today, ["T"]],
  [uiText.keys.prevNext, ["←", "→"]],
  [uiText.keys.home, ["0"]],
  [uiText.keys.views, ["1", "…", "7"]],
  [uiText.keys.select, ["Ctrl", uiText.keys.click]],
  [uiText.keys.save, ["Ctrl", "Enter"]],
  [uiText.keys.undo, ["Ctrl", "Z"]],
  [uiText.keys.redo, ["Ctrl", "Shift", "Z"]],
  [uiText.keys.close, ["Esc"]],
];

function KeysTab() {
  return (
    <SettingsSection>
      {KEY_ROWS.map(([label, caps]) => (
        <SettingsRow key={label} label={label}>
          {caps.map((c, i) => (
            <Kbd key={i}>{c}</Kbd>
          ))}
        </SettingsRow>
      ))}
    </SettingsSection>
  );
}

export default function SettingsView() {
  const s = useDataStore((st) => st.settings);
  const [tab, setTab] = useState<Tab>("general");
  const [direction, setDirection] = useState<1 | -1>(1);
  useEffect(() => void reconcileAutostart(), []);

  const t = uiText.settings;
  const labels: Record<Tab, string> = {
    general: t.tabGeneral,
    notify: t.notify,
    system: t.system,
    templates: t.tabTemplates,
    data: t.data,
    keys: t.keys,
  };
  const change = (next: string) => {
    const to = next as Tab;
    setDirection(TABS.indexOf(to) > TABS.indexOf(tab) ? 1 : -1);
    setTab(to);
  };
  return (
    <>
      <PageHeader title={t.title} />
      <div className="page pb-10">
        <Tabs.Root value={tab} onValueChange={change} className="max-w-[760px]">
          <TabsList value={tab} items={TABS.map((value) => ({ value, label: labels[value] }))} />
          <Tabs.Content value={tab} key={tab} className={direction === 1 ? "animate-slide-l" : "animate-slide-r"}>
            {tab === "general" && <GeneralTab s={s} />}
            {tab === "notify" && <NotifyTab s={s} />}
            {tab === "system" && <SystemTab s={s} />}
            {tab === "templates" && <TemplatesPanel />}
            {tab === "data" && <DataTab />}
            {tab === "keys" && <KeysTab />}
          </Tabs.Content>
        </Tabs.Root>
      </div>
    </>
  );
}

export { SettingsView };
