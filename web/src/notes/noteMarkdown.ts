// A note as a Markdown file. Text is written as typed, without escaping.
import type { NoteMark, NoteNode } from "./noteDocument";

function children(node: NoteNode): readonly NoteNode[] {
  return Array.isArray(node.content) ? node.content : [];
}

function hasMark(marks: readonly NoteMark[], type: string): boolean {
  return marks.some((m) => m.type === type);
}

function inlineText(node: NoteNode): string {
  if (node.type === "hardBreak") return "  \n";
  if (node.type === "text") {
    const text = node.text ?? "";
    const marks = Array.isArray(node.marks) ? node.marks : [];
    // Code shuts out every other mark, links included.
    if (hasMark(marks, "code")) return "`" + text + "`";
    let out = text;
    if (hasMark(marks, "bold")) out = `**${out}**`;
    if (hasMark(marks, "italic")) out = `*${out}*`;
    if (hasMark(marks, "strike")) out = `~~${out}~~`;
    if (hasMark(marks, "highlight")) out = `==${out}==`;
    const link = marks.find((m) => m.type === "link");
    if (link) {
      const href = typeof link.attrs?.href === "string" ? link.attrs.href : "";
      out = `[${out}](${href})`;
    }
    return out;
  }
  return children(node).map(inlineText).join("");
}

/** Every line after the first that is not empty moves right by `width` spaces. */
function indentRest(text: string, width: number): string {
  const pad = " ".repeat(width);
  return text
    .split("\n")
    .map((line, i) => (i === 0 || line === "" ? line : pad + line))
    .join("\n");
}

function renderItems(list: NoteNode, marker: (item: NoteNode, index: number) => string, width: number): string {
  return children(list)
    .map((item, i) => marker(item, i) + indentRest(renderBlocks(children(item)), width))
    .join("\n");
}

function numberAttr(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

function renderBlock(node: NoteNode): string {
  switch (node.type) {
    case "heading":
      return "#".repeat(Math.max(1, numberAttr(node.attrs?.level, 1))) + " " + inlineText(node);
    case "paragraph":
      return inlineText(node);
    case "blockquote":
      return renderBlocks(children(node))
        .split("\n")
        .map((line) => (line === "" ? ">" : "> " + line))
        .join("\n");
    case "codeBlock": {
      const language = typeof node.attrs?.language === "string" ? node.attrs.language : "";
      return (
        "```" +
        language +
        "\n" +
        children(node)
          .map((c) => c.text ?? "")
          .join("") +
        "\n```"
      );
    }
    case "horizontalRule":
      return "---";
    case "bulletList":
      return renderItems(node, () => "- ", 2);
    case "orderedList": {
      const start = numberAttr(node.attrs?.start, 1);
      return renderItems(node, (_item, i) => `${start + i}. `, 3);
    }
    case "taskList":
      return renderItems(node, (item) => (item.attrs?.checked === true ? "- [x] " : "- [ ] "), 2);
    default:
      return children(node).length > 0 && node.type !== "text" ? renderBlocks(children(node)) : inlineText(node);
  }
}

function renderBlocks(nodes: readonly NoteNode[]): string {
  return nodes.map(renderBlock).join("\n\n");
}

/** The Markdown text of a note: a "# title" line when a title is given, the body, one final newline. */
export function noteToMarkdown(doc: NoteNode | null | undefined, title?: string | null): string {
  const body = doc
    ? renderBlocks(children(doc))
        .replace(/\n{3,}/g, "\n\n")
        .trim()
    : "";
  const head = typeof title === "string" && title !== "" ? `# ${title}` : "";
  // An empty note still ends with exactly one newline, not with the blank line after its title.
  return [head, body].filter((part) => part !== "").join("\n\n") + "\n";
}

// Characters no file name may hold on the desktops the program runs on.
const FORBIDDEN_IN_NAME = /[\\/:*?"<>|]+/g;

/** The suggested file name of the exported note; a title that leaves nothing gives the untitled name. */
export function markdownFileName(title: string, untitled: string): string {
  const clean = (text: string) => text.replace(FORBIDDEN_IN_NAME, " ").trim();
  const name = clean(title) || clean(untitled);
  return `${name}.md`;
}
