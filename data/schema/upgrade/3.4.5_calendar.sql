/*
  Control dates that know the calendar, for an existing 3.4.5 database: the
  table NON_WORKING_DAYS (read by every role, changed by the administrator),
  the procedure LAST_WORKING_DAY, the count of control dates that have come
  (GET_INFO_DOC_KONTROL) judged by it, and the program parameter
  Kontrol_Work_Days (on). The days off of the shipped production calendar
  (non_working_days.txt beside the scripts) are loaded by the program: the
  calendar window's "Загрузить производственный календарь".
  The script may be run again.
*/

SET TERM ^ ;

EXECUTE BLOCK
AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'NON_WORKING_DAYS')) THEN
    EXECUTE STATEMENT '
CREATE TABLE NON_WORKING_DAYS (
    DAT   DATE NOT NULL,
    NOTE  VARCHAR(100),
    CONSTRAINT PK_NON_WORKING_DAYS PRIMARY KEY (DAT)
)';
END^

SET TERM ; ^

COMMIT;

SET TERM ^ ;

EXECUTE BLOCK
AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM MENU WHERE NAIM = 'Производственный календарь')
      AND NOT EXISTS (SELECT 1 FROM MENU WHERE ID = 90)) THEN
    INSERT INTO MENU (ID, ID_PARENT, IMAGE_INDEX, NAIM, "ROLE") VALUES (90, 36, 13, 'Производственный календарь', 'Admin');
  IF (NOT EXISTS (SELECT 1 FROM PARAMS WHERE NAME = 'Kontrol_Work_Days')) THEN
    INSERT INTO PARAMS (ID, NAME, DESCRIPTION, VALUE_PARAM, EDITED, SHOWING)
      VALUES (GEN_ID(GEN_PARAMS_ID, 1), 'Kontrol_Work_Days', 'Сроки контроля по рабочим дням: 1-да, 0-нет', '1', 1, 1);
END^

/* The latest working day on or before P_DATE. NON_WORKING_DAYS lists the
   days off of the years it knows, Saturdays and Sundays included (a working
   Saturday is absent); a year it has no row for takes Saturdays and Sundays.
   With the program parameter Kontrol_Work_Days set to 0 every day counts as
   working. */
CREATE OR ALTER PROCEDURE LAST_WORKING_DAY (P_DATE DATE)
RETURNS (P_DAY DATE)
AS
  DECLARE N INTEGER = 0;
  DECLARE Y0 DATE;
BEGIN
  P_DAY = P_DATE;
  IF (P_DAY IS NULL OR EXISTS (SELECT 1 FROM PARAMS p
                                WHERE p.NAME = 'Kontrol_Work_Days' AND TRIM(p.VALUE_PARAM) = '0')) THEN
    EXIT;
  WHILE (N < 60) DO
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM NON_WORKING_DAYS d WHERE d.DAT = :P_DAY)) THEN
    BEGIN
      Y0 = P_DAY - EXTRACT(YEARDAY FROM P_DAY);
      IF (EXTRACT(WEEKDAY FROM P_DAY) NOT IN (0, 6)
          OR EXISTS (SELECT 1 FROM NON_WORKING_DAYS d
                      WHERE d.DAT BETWEEN :Y0 AND DATEADD(1 YEAR TO :Y0) - 1)) THEN
        LEAVE;
    END
    P_DAY = P_DAY - 1;
    N = N + 1;
  END
END^

/* Documents with an open control date that has come whose responsible
   person or one of whose executors is the employee. A control date on a
   day off is due on the next working day, so on a day off only the dates
   up to the last working day have come. The open controls that have come
   are one range of the open-control indexes (IDX_VXOD_OPEN_DUE,
   IDX_KONTROL_OPEN_DUE); each is checked against the employee by the
   document's own rows (ISPOLN + 0 keeps the employee's whole executor
   index out of every check). */
CREATE OR ALTER PROCEDURE GET_INFO_DOC_KONTROL (P_USER_NAME VARCHAR(63))
RETURNS (P_COUNT_DOC_KONTROL INTEGER)
AS
  DECLARE EMP INTEGER;
  DECLARE DUE DATE;
BEGIN
  P_COUNT_DOC_KONTROL = 0;
  EXECUTE PROCEDURE GET_ISPOLN_FROM_TEXT (:P_USER_NAME) RETURNING_VALUES :EMP;
  EXECUTE PROCEDURE LAST_WORKING_DAY (CURRENT_DATE) RETURNING_VALUES :DUE;
  IF (EMP > 0) THEN
    SELECT COUNT(*) FROM (
        SELECT v.ID_REG AS ID_DOC FROM VXOD v
          WHERE IIF(v.DAT_SN_KONTR IS NULL, v.DAT_ISPOLN, NULL) <= :DUE
        UNION
        SELECT k.ID_REG FROM KONTROL k
          WHERE IIF(k.DAT_SN_KONTROL IS NULL, k.DAT_KONTROL, NULL) <= :DUE) d
      JOIN REGISTR r ON r.ID = d.ID_DOC
      WHERE r.ISPOLN + 0 = :EMP
         OR EXISTS (SELECT 1 FROM ISPOLN_DOC e WHERE e.ID_REG = d.ID_DOC AND e.ISPOLN + 0 = :EMP)
      INTO :P_COUNT_DOC_KONTROL;
  SUSPEND;
END^

/* Every role reads the days off; the administrator changes them; every role
   runs the new procedure. */
EXECUTE BLOCK
AS
  DECLARE ROLE_NAME VARCHAR(63);
BEGIN
  FOR SELECT TRIM(r.RDB$ROLE_NAME) FROM RDB$ROLES r
      WHERE r.RDB$ROLE_NAME IN ('ADMIN', 'RESOL', 'SECRETAR', 'USER')
      INTO :ROLE_NAME
  DO
  BEGIN
    EXECUTE STATEMENT 'GRANT SELECT ON "NON_WORKING_DAYS" TO ROLE "' || ROLE_NAME || '"';
    IF (ROLE_NAME = 'ADMIN') THEN
      EXECUTE STATEMENT 'GRANT INSERT, UPDATE, DELETE ON "NON_WORKING_DAYS" TO ROLE "' || ROLE_NAME || '"';
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "LAST_WORKING_DAY" TO ROLE "' || ROLE_NAME || '"';
  END
END^

/* Rights of procedures, triggers and functions on what they use. This block
   is also run by the upgrade scripts after they change PSQL code. */
EXECUTE BLOCK
AS
  DECLARE WHO VARCHAR(63);
  DECLARE WHO_TYPE SMALLINT;
  DECLARE WHAT VARCHAR(63);
  DECLARE WHAT_TYPE SMALLINT;
  DECLARE TO_CLAUSE VARCHAR(100);
BEGIN
  FOR SELECT DISTINCT TRIM(d.RDB$DEPENDENT_NAME), d.RDB$DEPENDENT_TYPE,
                      TRIM(d.RDB$DEPENDED_ON_NAME), d.RDB$DEPENDED_ON_TYPE
      FROM RDB$DEPENDENCIES d
      WHERE d.RDB$DEPENDENT_TYPE IN (2, 5, 15)
        AND d.RDB$DEPENDED_ON_TYPE IN (0, 1, 5, 7, 14, 15)
        AND d.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'RDB$'
        AND d.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'MON$'
        AND d.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'SEC$'
        AND d.RDB$PACKAGE_NAME IS NULL
      INTO :WHO, :WHO_TYPE, :WHAT, :WHAT_TYPE
  DO
  BEGIN
    TO_CLAUSE = CASE WHO_TYPE
                  WHEN 2 THEN 'TRIGGER'
                  WHEN 5 THEN 'PROCEDURE'
                  ELSE 'FUNCTION'
                END || ' "' || WHO || '"';
    IF (WHAT = 'AUDIT_LOG') THEN
      /* The journal of changes is only ever added to. */
      EXECUTE STATEMENT 'GRANT INSERT ON "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE IN (0, 1)) THEN
      EXECUTE STATEMENT 'GRANT SELECT, INSERT, UPDATE, DELETE ON "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE = 5) THEN
      EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE = 15) THEN
      EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE IF (WHAT_TYPE = 7) THEN
      EXECUTE STATEMENT 'GRANT USAGE ON EXCEPTION "' || WHAT || '" TO ' || TO_CLAUSE;
    ELSE
      EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "' || WHAT || '" TO ' || TO_CLAUSE;
  END
END^

SET TERM ; ^

COMMIT;
