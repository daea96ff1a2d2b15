import type { Editor } from "@tiptap/core";
import { useEditorState } from "@tiptap/react";
import {
  Bold,
  Code,
  Heading1,
  Heading2,
  Heading3,
  Highlighter,
  Italic,
  List,
  ListOrdered,
  ListTodo,
  Minus,
  Quote,
  Redo2,
  SquareCode,
  Strikethrough,
  Undo2,
  type LucideIcon,
} from "lucide-react";
import { uiText } from "../../i18n/language";
import { joinClassNames } from "../../ui/classNames";
import { Tooltip } from "../../ui/kit/Tooltip";

interface Tool {
  readonly id: string;
  readonly label: string;
  readonly keys?: string;
  readonly icon: LucideIcon;
  run(editor: Editor): void;
  /** Shown pressed while the selection is inside it. */
  active?(editor: Editor): boolean;
  enabled?(editor: Editor): boolean;
}

const tb = uiText.notes.tb;
const chain = (e: Editor) => e.chain().focus();

const tools: readonly (Tool | "gap")[] = [
  {
    id: "undo",
    label: tb.undo,
    keys: "Ctrl Z",
    icon: Undo2,
    run: (e) => chain(e).undo().run(),
    enabled: (e) => e.can().undo(),
  },
  {
    id: "redo",
    label: tb.redo,
    keys: "Ctrl Shift Z",
    icon: Redo2,
    run: (e) => chain(e).redo().run(),
    enabled: (e) => e.can().redo(),
  },
  "gap",
  ...([1, 2, 3] as const).map((level): Tool => ({
    id: `h${level}`,
    label: tb[`h${level}`],
    keys: `Ctrl Alt ${level}`,
    icon: [Heading1, Heading2, Heading3][level - 1],
    run: (e) => chain(e).toggleHeading({ level }).run(),
    active: (e) => e.isActive("heading", { level }),
  })),
  "gap",
  {
    id: "bold",
    label: tb.bold,
    keys: "Ctrl B",
    icon: Bold,
    run: (e) => chain(e).toggleBold().run(),
    active: (e) => e.isActive("bold"),
  },
  {
    id: "italic",
    label: tb.italic,
    keys: "Ctrl I",
    icon: Italic,
    run: (e) => chain(e).toggleItalic().run(),
    active: (e) => e.isActive("italic"),
  },
  {
    id: "strike",
    label: tb.strike,
    keys: "Ctrl Shift S",
    icon: Strikethrough,
    run: (e) => chain(e).toggleStrike().run(),
    active: (e) => e.isActive("strike"),
  },
  {
    id: "highlight",
    label: tb.highlight,
    keys: "Ctrl Shift H",
    icon: Highlighter,
    run: (e) => chain(e).toggleHighlight().run(),
    active: (e) => e.isActive("highlight"),
  },
  {
    id: "code",
    label: tb.code,
    keys: "Ctrl E",
    icon: Code,
    run: (e) => chain(e).toggleCode().run(),
    active: (e) => e.isActive("code"),
  },
  "gap",
  {
    id: "bullet",
    label: tb.bullet,
    keys: "Ctrl Shift 8",
    icon: List,
    run: (e) => chain(e).toggleBulletList().run(),
    active: (e) => e.isActive("bulletList"),
  },
  {
    id: "ordered",
    label: tb.ordered,
    keys: "Ctrl Shift 7",
    icon: ListOrdered,
    run: (e) => chain(e).toggleOrderedList().run(),
    active: (e) => e.isActive("orderedList"),
  },
  {
    id: "task",
    label: tb.task,
    keys: "Ctrl Shift 9",
    icon: ListTodo,
    run: (e) => chain(e).toggleTaskList().run(),
    active: (e) => e.isActive("taskList"),
  },
  "gap",
  {
    id: "quote",
    label: tb.quote,
    keys: "Ctrl Shift B",
    icon: Quote,
    run: (e) => chain(e).toggleBlockquote().run(),
    active: (e) => e.isActive("blockquote"),
  },
  {
    id: "codeBlock",
    label: tb.codeBlock,
    keys: "Ctrl Alt C",
    icon: SquareCode,
    run: (e) => chain(e).toggleCodeBlock().run(),
    active: (e) => e.isActive("codeBlock"),
  },
  { id: "hr", label: tb.hr, icon: Minus, run: (e) => chain(e).setHorizontalRule().run() },
];

const buttons = tools.filter((t): t is Tool => t !== "gap");

/** The formatting buttons; each keeps the editor's focus and shows pressed while it applies. */
export function NoteToolbar({ editor }: { editor: Editor }) {
  const state = useEditorState({
    editor,
    selector: ({ editor: e }) =>
      Object.fromEntries(
        buttons.map((t) => [t.id, { active: t.active?.(e) ?? false, enabled: t.enabled?.(e) ?? true }]),
      ),
  });
  return (
    <div role="toolbar" className="flex flex-wrap items-center gap-0.5">
      {tools.map((tool, i) =>
        tool === "gap" ? (
          <span key={`gap${i}`} className="mx-1 h-4 w-px bg-line" aria-hidden="true" />
        ) : (
          <Tooltip key={tool.id} label={tool.keys ? `${tool.label} · ${tool.keys}` : tool.label}>
            <button
              type="button"
              aria-label={tool.label}
              aria-pressed={tool.active ? state[tool.id]?.active === true : undefined}
              disabled={state[tool.id]?.enabled === false}
              data-tool={tool.id}
              // Keeps the editor's selection and focus: the press never moves focus to the button.
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => tool.run(editor)}
              className={joinClassNames(
                "inline-flex size-8 items-center justify-center rounded-lg text-muted transition-colors hover:bg-hover hover:text-fg",
                "disabled:pointer-events-none disabled:opacity-40",
                state[tool.id]?.active && "bg-hover text-fg",
              )}
            >
              <tool.icon size={16} />
            </button>
          </Tooltip>
        ),
      )}
    </div>
  );
}
