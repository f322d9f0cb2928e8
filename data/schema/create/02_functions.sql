/*
  Functions used in generated list conditions.

  POSALL(blob, pattern, start) finds a byte pattern in a binary blob (an
  attached file, for instance) and returns its position, or -1 when the
  pattern does not occur at or after START.

  The pattern arrives as text in which every byte is written as "\x" and two
  hexadecimal digits, e.g. '\x41\x00\x62\x00' for the UTF-16 text "Ab".
  Any character that is not part of such an escape stands for its own byte
  (in WIN1251), so a plain pattern such as 'abc' works as well.

  Positions are byte offsets counted from 0: START = 0 searches the whole
  blob, and a match at the very first byte returns 0. Callers test the
  result with "> -1".

  The blob is searched by the engine's POSITION over the blob itself, which
  reads the blob once, segment by segment, and so stays linear in its size.
  (Cutting the blob into pieces with SUBSTRING re-reads a segmented blob from
  its start for every piece; on a 20 MiB file that was twenty times slower.)
*/

SET TERM ^ ;

CREATE FUNCTION POSALL (
    P_BLOB     BLOB SUB_TYPE 0,
    P_PATTERN  VARCHAR(8000) CHARACTER SET WIN1251,
    P_START    INTEGER)
RETURNS INTEGER
AS
  DECLARE PAT VARCHAR(8000) CHARACTER SET OCTETS = '';
  DECLARE N INTEGER;
  DECLARE I INTEGER;
  DECLARE H1 INTEGER;
  DECLARE H2 INTEGER;
  DECLARE C VARCHAR(1) CHARACTER SET WIN1251;
  DECLARE FOUND BIGINT;
BEGIN
  IF (P_BLOB IS NULL OR P_PATTERN IS NULL) THEN
    RETURN -1;

  /* Decode the escapes into the bytes to look for. */
  N = CHAR_LENGTH(P_PATTERN);
  I = 1;
  WHILE (I <= N) DO
  BEGIN
    C = SUBSTRING(P_PATTERN FROM I FOR 1);
    H1 = 0;
    H2 = 0;
    IF (C = '\' AND I + 3 <= N) THEN
      IF (UPPER(SUBSTRING(P_PATTERN FROM I + 1 FOR 1)) = 'X') THEN
      BEGIN
        H1 = POSITION(UPPER(SUBSTRING(P_PATTERN FROM I + 2 FOR 1)) IN '0123456789ABCDEF');
        H2 = POSITION(UPPER(SUBSTRING(P_PATTERN FROM I + 3 FOR 1)) IN '0123456789ABCDEF');
      END
    IF (H1 > 0 AND H2 > 0) THEN
    BEGIN
      PAT = PAT || ASCII_CHAR((H1 - 1) * 16 + (H2 - 1));
      I = I + 4;
    END
    ELSE
    BEGIN
      PAT = PAT || CAST(C AS VARCHAR(1) CHARACTER SET OCTETS);
      I = I + 1;
    END
  END

  IF (OCTET_LENGTH(PAT) = 0) THEN
    RETURN -1;

  /* POSITION counts from 1; its third argument is where to start. */
  FOUND = POSITION(PAT, P_BLOB, COALESCE(MAXVALUE(P_START, 0), 0) + 1);
  IF (FOUND IS NULL OR FOUND = 0) THEN
    RETURN -1;
  RETURN FOUND - 1;
END^

SET TERM ; ^

COMMIT;
