import { useRef } from "react";
import { uiText } from "../i18n";
import { Button } from "./kit/Button";
import { Modal } from "./kit/Modal";
import { uiStore } from "./uiStore";

/** "Only this occurrence or the whole series?"; `askSeriesScope` opens it. */
export function SeriesDialog() {
  const request = uiStore((s) => s.series);
  const allRef = useRef<HTMLButtonElement>(null);
  return (
    <Modal
      open={request !== null}
      onOpenChange={(open) => {
        if (!open) request?.resolve(null);
      }}
      title={uiText.series.title}
      description={uiText.series.text}
      width={420}
      hideClose
      onOpenAutoFocus={(e) => {
        e.preventDefault();
        allRef.current?.focus();
      }}
      footer={
        <>
          <Button variant="ghost" onClick={() => request?.resolve(null)}>
            {uiText.confirm.cancel}
          </Button>
          <Button variant="outline" onClick={() => request?.resolve("one")}>
            {uiText.series.one}
          </Button>
          <Button ref={allRef} variant="primary" onClick={() => request?.resolve("all")}>
            {uiText.series.all}
          </Button>
        </>
      }
    />
  );
}
