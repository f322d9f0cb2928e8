/*
  Roles and privileges.

  The program's role keys are Admin, Resol, Secretar and User. A client sends
  the key unquoted, so the server looks it up in upper case; the roles are
  therefore created as the quoted upper-case names below ("USER" has to be
  quoted in any case, it is a reserved word).

  Every role reads everything the program reads. Changes go through the
  server procedures, which check the caller's role, the employee linked to
  his login and the document's state (the head of 04_procedures.sql says
  who may do what): registration and the cards, approval and numbering,
  executors, employees to acquaint and their acquaintance, movement,
  resolutions, control dates, further addressees, electronic copies, the
  reference books and the links of logins to employees. No role but the
  administrator writes a table directly; the others write only the stamps
  put on a document (MARK) and where an employee's next register starts
  (PRN_POLUCH), which the program writes as plain rows.

  The administrator keeps every right on the documents and the program's
  tables (parameters, navigator defaults, role menu, help, the calendar,
  the keys of the letters documents were registered from); the reference
  books, whose procedures keep rows that are in use, change only through
  those procedures for him too (the addressees' e-mail addresses with
  their book). Setting a registration counter is his alone.

  Procedures, triggers and functions get the privileges they need on the
  objects they use (read from RDB$DEPENDENCIES), so that a procedure works
  for a role that has no direct right on those objects, e.g. the
  registration counters, which no role may touch directly.

  The grants below are also run by the upgrade scripts (3.4.5_approval_rights.sql
  takes every earlier right away first).
*/

CREATE ROLE "ADMIN";
CREATE ROLE "RESOL";
CREATE ROLE "SECRETAR";
CREATE ROLE "USER";

COMMIT;

SET TERM ^ ;

EXECUTE BLOCK
AS
  DECLARE ROLE_NAME VARCHAR(63);
  DECLARE OBJ VARCHAR(63);
  DECLARE IS_VIEW INTEGER;
BEGIN
  /* Tables and views: every role reads all of them. */
  FOR SELECT TRIM(r.RDB$ROLE_NAME) FROM RDB$ROLES r
      WHERE r.RDB$ROLE_NAME IN ('ADMIN', 'RESOL', 'SECRETAR', 'USER')
      INTO :ROLE_NAME
  DO
  BEGIN
    FOR SELECT TRIM(rel.RDB$RELATION_NAME), IIF(rel.RDB$VIEW_BLR IS NULL, 0, 1)
        FROM RDB$RELATIONS rel
        WHERE COALESCE(rel.RDB$SYSTEM_FLAG, 0) = 0
          /* The journal of changes has rights of its own. */
          AND rel.RDB$RELATION_NAME <> 'AUDIT_LOG'
        INTO :OBJ, :IS_VIEW
    DO
    BEGIN
      EXECUTE STATEMENT 'GRANT SELECT ON "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';
      /* Tables written directly: the administrator all but the reference
         books; the others the stamps and the registers' starts. */
      IF (IS_VIEW = 0 AND ((ROLE_NAME = 'ADMIN' AND OBJ NOT IN ('VID_DOC', 'VID_POST', 'SP_DOLGNOST', 'SP_PODRAZDELEN',
                                                                 'SP_RESOL', 'SP_MARK', 'SP_ADRESAT', 'SP_NOMENKLATURE',
                                                                 'SP_DELO', 'SP_ISPOLN', 'ISPOLN_PODR_HISTORY',
                                                                 'STRUCTURA', 'NOMENKLATURE', 'SP_ADRESAT_EMAIL'))
                           OR OBJ IN ('MARK', 'PRN_POLUCH'))) THEN
        EXECUTE STATEMENT 'GRANT INSERT, UPDATE, DELETE ON "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';
    END

    /* Key generators: the client draws keys for new rows itself.
       The registration counters are left to the procedures. */
    FOR SELECT TRIM(g.RDB$GENERATOR_NAME) FROM RDB$GENERATORS g
        WHERE COALESCE(g.RDB$SYSTEM_FLAG, 0) = 0
          AND g.RDB$GENERATOR_NAME NOT STARTING WITH 'GEN_NDOC_'
          AND g.RDB$GENERATOR_NAME <> 'GEN_AUDIT_LOG_ID'
        INTO :OBJ
    DO
      EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';

    /* Procedures; setting a registration counter is the administrator's,
       taking and setting a number and journaling a counter's change only
       other procedures do. */
    FOR SELECT TRIM(p.RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES p
        WHERE COALESCE(p.RDB$SYSTEM_FLAG, 0) = 0 AND p.RDB$PACKAGE_NAME IS NULL
          AND p.RDB$PROCEDURE_NAME NOT IN ('TAKE_NDOC', 'SET_NDOC', 'AUDIT_COUNTER_CHANGE')
        INTO :OBJ
    DO
      IF (ROLE_NAME = 'ADMIN' OR OBJ NOT IN ('EDIT_CURENT_NDOC_VXOD', 'EDIT_CURENT_NDOC_ISXOD')) THEN
        EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';

    FOR SELECT TRIM(f.RDB$FUNCTION_NAME) FROM RDB$FUNCTIONS f
        WHERE COALESCE(f.RDB$SYSTEM_FLAG, 0) = 0 AND f.RDB$PACKAGE_NAME IS NULL
        INTO :OBJ
    DO
      EXECUTE STATEMENT 'GRANT EXECUTE ON FUNCTION "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';

    FOR SELECT TRIM(e.RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS e
        WHERE COALESCE(e.RDB$SYSTEM_FLAG, 0) = 0
        INTO :OBJ
    DO
      EXECUTE STATEMENT 'GRANT USAGE ON EXCEPTION "' || OBJ || '" TO ROLE "' || ROLE_NAME || '"';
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
