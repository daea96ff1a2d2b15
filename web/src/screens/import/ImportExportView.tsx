import * as Tabs from "@radix-ui/react-tabs";
import { useEffect, useState } from "react";
import { uiText } from "../../i18n/language";
import type { ImportSource } from "../../io/importSource";
import { TabsList } from "../../ui/controls/SegmentedControl";
import { PageHeader } from "../../ui/PageHeader";
import { uiStore } from "../../ui/uiStore";
import { ExportPanel } from "./ExportPanel";
import { FilePanel } from "./FilePanel";
import { ImportWizard } from "./ImportWizard";
import { PastePanel } from "./PastePanel";

type Tab = "paste" | "file" | "export";

// Counts the times the import view is chosen anew. Choosing another view
// does not always unmount this screen: while that view's module still loads,
// the screens' boundary keeps this one mounted and hidden, and it renders
// nothing meanwhile. So the count is kept outside it, and each visit starts
// from the tabs.
let visits = 0;
uiStore.subscribe((s, before) => {
  if (s.view === "import" && before.view !== "import") visits += 1;
});

/** Import from a pasted table or a file through one wizard, and the export files. */
export default function ImportExportView() {
  const visit = uiStore(() => visits);
  return <ImportExport key={visit} />;
}

function ImportExport() {
  const [tab, setTab] = useState<Tab>("paste");
  const [source, setSource] = useState<ImportSource | null>(null);
  const pendingPaste = uiStore((s) => s.pendingPaste);
  // A paste from the command palette while another tab or the wizard is shown goes to the paste box.
  useEffect(() => {
    if (pendingPaste === null) return;
    setSource(null);
    setTab("paste");
  }, [pendingPaste]);
  return (
    <div className="scroll h-full overflow-y-auto">
      <PageHeader title={uiText.io.title} subtitle={uiText.io.subtitle} />
      <div className="page pb-16">
        {source !== null ? (
          <ImportWizard source={source} onBack={() => setSource(null)} />
        ) : (
          <Tabs.Root value={tab} onValueChange={(v) => setTab(v as Tab)}>
            <TabsList
              value={tab}
              items={[
                { value: "paste", label: uiText.io.tabPaste },
                { value: "file", label: uiText.io.tabFile },
                { value: "export", label: uiText.io.tabExport },
              ]}
            />
            <Tabs.Content value="paste">
              <PastePanel onSource={setSource} />
            </Tabs.Content>
            <Tabs.Content value="file">
              <FilePanel onSource={setSource} />
            </Tabs.Content>
            <Tabs.Content value="export">
              <ExportPanel />
            </Tabs.Content>
          </Tabs.Root>
        )}
      </div>
    </div>
  );
}
