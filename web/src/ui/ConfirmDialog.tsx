import { useRef } from "react";
import { uiText } from "../i18n";
import { Button } from "./kit/Button";
import { Modal } from "./kit/Modal";
import { uiStore } from "./uiStore";

/** The one confirmation of the main window; `askConfirm` opens it. */
export function ConfirmDialog() {
  const request = uiStore((s) => s.confirm);
  const okRef = useRef<HTMLButtonElement>(null);
  return (
    <Modal
      open={request !== null}
      onOpenChange={(open) => {
        if (!open) request?.resolve(false);
      }}
      title={request?.title ?? ""}
      description={request?.text}
      width={420}
      hideClose
      onOpenAutoFocus={(e) => {
        e.preventDefault();
        okRef.current?.focus();
      }}
      footer={
        <>
          <Button variant="ghost" onClick={() => request?.resolve(false)}>
            {uiText.confirm.cancel}
          </Button>
          <Button ref={okRef} variant={request?.danger ? "danger" : "primary"} onClick={() => request?.resolve(true)}>
            {request?.ok}
          </Button>
        </>
      }
    />
  );
}
