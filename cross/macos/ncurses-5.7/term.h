/* The terminfo interface of ncurses 5.7, the system curses of every macOS
 * since 10.6, as a program may call it: the header of the link stub beside
 * it (libncurses.tbd), for building the game for macOS from another system.
 * Written from the X/Open Curses interface that ncurses 5.7 implements. A
 * function that came later (tiparm, ncurses 5.8) is absent, so a call of it
 * fails the build as it would on a Mac.
 *
 * tparm has the X/Open form, nine long parameters: a call that fits it also
 * fits the variadic form some builds of ncurses declare instead.
 *
 * The arguments are char *, not const char *: ncurses 5.7 is built without
 * its extra const by default, and a call that passes a const string fails
 * here as it would there. */
#ifndef PADDLEBALL_CROSS_MACOS_TERM_H
#define PADDLEBALL_CROSS_MACOS_TERM_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct term TERMINAL;

extern TERMINAL *cur_term;

/* The terminal's entry. */
int setupterm(char *term, int fildes, int *errret);
int restartterm(char *term, int fildes, int *errret);
TERMINAL *set_curterm(TERMINAL *nterm);
int del_curterm(TERMINAL *oterm);

/* Its capabilities, by their terminfo names. */
int tigetflag(char *capname);
int tigetnum(char *capname);
char *tigetstr(char *capname);

/* A parameterized string filled in, and strings sent. */
char *tparm(char *str, long p1, long p2, long p3, long p4, long p5, long p6, long p7,
            long p8, long p9);
int tputs(const char *str, int affcnt, int (*putc)(int));
int putp(const char *str);

/* The same by termcap names. */
int tgetent(char *bp, const char *name);
int tgetflag(char *id);
int tgetnum(char *id);
char *tgetstr(char *id, char **area);
char *tgoto(const char *cap, int col, int row);

#ifdef __cplusplus
}
#endif

#endif
