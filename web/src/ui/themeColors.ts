// The colour tokens of both themes, for code that needs a value rather than a
// class (canvas drawing, a colour handed to the host). The style sheet carries
// the same table as custom properties; a test keeps the two equal.

export interface ThemeColors {
  readonly "--c-bg": string;
  readonly "--c-fg": string;
  readonly "--c-muted": string;
  /** Quiet text that still says something (hints, side notes, weekend names): 4.5:1 on every background it meets; faint is for lines and decorations. */
  readonly "--c-subtle": string;
  readonly "--c-faint": string;
  readonly "--c-line": string;
  readonly "--c-surface": string;
  readonly "--c-raised": string;
  readonly "--c-hover": string;
  readonly "--c-glass": string;
  readonly "--c-glass-soft": string;
  readonly "--c-overlay": string;
  /** Accents as text: the fill itself on dark, a darker shade of it that reads on light. */
  readonly "--c-lavender-fg": string;
  readonly "--c-mint-fg": string;
  readonly "--c-butter-fg": string;
  readonly "--sh-pop": string;
  readonly "--sh-float": string;
}

export type ThemeName = "dark" | "light";

export const themeColors: Readonly<Record<ThemeName, ThemeColors>> = Object.freeze({
  dark: Object.freeze({
    "--c-bg": "#0a0a0a",
    "--c-fg": "#ededed",
    "--c-muted": "#7a7a7a",
    "--c-subtle": "#808080",
    "--c-faint": "#3a3a3a",
    "--c-line": "#1f1f1f",
    "--c-surface": "#0e0e0e",
    "--c-raised": "#111",
    "--c-hover": "#161616",
    "--c-glass": "#ffffff14",
    "--c-glass-soft": "#ffffff0a",
    "--c-overlay": "#0009",
    "--c-lavender-fg": "#c4b5fd",
    "--c-mint-fg": "#b8ecc8",
    "--c-butter-fg": "#fbe3a0",
    "--sh-pop": "0 20px 60px -20px #000000e6",
    "--sh-float": "0 40px 80px -20px #000c",
  }),
  light: Object.freeze({
    "--c-bg": "#f4f4f3",
    "--c-fg": "#0a0a0a",
    "--c-muted": "#666",
    "--c-subtle": "#696968",
    "--c-faint": "#b4b4b2",
    "--c-line": "#e3e3e0",
    "--c-surface": "#fff",
    "--c-raised": "#fafaf9",
    "--c-hover": "#ececea",
    "--c-glass": "#00000014",
    "--c-glass-soft": "#00000009",
    "--c-overlay": "#0a0a0a47",
    "--c-lavender-fg": "#6b45fa",
    "--c-mint-fg": "#20783b",
    "--c-butter-fg": "#856306",
    "--sh-pop": "0 20px 50px -20px #00000047",
    "--sh-float": "0 30px 60px -24px #0000004d",
  }),
});
