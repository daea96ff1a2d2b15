import { useEffect, useState } from "react";
import { uiText } from "../../i18n/language";
import { Button } from "../../ui/kit/Button";
import { programVersion } from "../../platform/bridge";
import { checkForUpdate, type UpdateInfo } from "../../updates/updateFlow";
import { SettingsRow } from "./SettingsSection";

export type UpdateStatus =
  | { readonly kind: "idle" | "checking" | "none" | "error" }
  | { readonly kind: "available"; readonly update: UpdateInfo }
  | { readonly kind: "installing"; readonly percent: number };

export function updateStatusText(status: UpdateStatus, version: string): string {
  switch (status.kind) {
    case "idle":
      return uiText.update.current(version);
    case "checking":
      return uiText.update.checking;
    case "none":
      return uiText.update.latest;
    case "error":
      return uiText.update.error;
    case "available":
      return status.update.packageManaged
        ? uiText.update.availablePackaged(status.update.version)
        : uiText.update.available(status.update.version);
    case "installing":
      return uiText.update.installing(status.percent);
  }
}

/** The installed version, the check and the install. */
export function UpdateRow() {
  const [version, setVersion] = useState("");
  const [status, setStatus] = useState<UpdateStatus>({ kind: "idle" });

  useEffect(() => {
    let live = true;
    programVersion()
      .then((v) => live && setVersion(v))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);

  const check = () => {
    setStatus({ kind: "checking" });
    checkForUpdate()
      .then((update) => setStatus(update ? { kind: "available", update } : { kind: "none" }))
      .catch(() => setStatus({ kind: "error" }));
  };

  const install = (update: UpdateInfo) => {
    setStatus({ kind: "installing", percent: 0 });
    update.install((percent) => setStatus({ kind: "installing", percent })).catch(() => setStatus({ kind: "error" }));
  };

  return (
    <SettingsRow label={uiText.update.title} text={updateStatusText(status, version)}>
      {status.kind === "available" && !status.update.packageManaged ? (
        <Button variant="accent" size="sm" onClick={() => install(status.update)}>
          {uiText.update.install}
        </Button>
      ) : (
        <Button size="sm" disabled={status.kind === "checking" || status.kind === "installing"} onClick={check}>
          {uiText.update.check}
        </Button>
      )}
    </SettingsRow>
  );
}
